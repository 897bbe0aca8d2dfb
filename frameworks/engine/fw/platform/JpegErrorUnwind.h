// libjpeg reports a fatal error through its error manager's error_exit, whose
// standard form ends the process. The image loader and saver install this
// manager instead: it unwinds to the setjmp of the call that met the error.
#pragma once

#include <csetjmp>
#include <cstdio>

#include <jpeglib.h>

namespace fw {

struct JpegErrorUnwind {
    jpeg_error_mgr pub;
    jmp_buf jump;
    // The library's words for the error that unwound, for the caller's log.
    char message[JMSG_LENGTH_MAX] = {};

    // Makes this the error manager of a compress or decompress struct.
    template <typename Info>
    void install(Info* cinfo)
    {
        cinfo->err = jpeg_std_error(&pub);
        pub.error_exit = &JpegErrorUnwind::unwind;
    }

    // The manager installed in a compress or decompress struct.
    template <typename Info>
    static JpegErrorUnwind* of(Info* cinfo)
    {
        return reinterpret_cast<JpegErrorUnwind*>(cinfo->err);
    }

private:
    static void unwind(j_common_ptr cinfo)
    {
        (*cinfo->err->format_message)(cinfo, of(cinfo)->message);
        longjmp(of(cinfo)->jump, 1);
    }
};

} // namespace fw
