/*
 * Builds errors of the URL domain and translates libcurl results into that domain's codes. The two
 * public functions do not call each other: a caller takes a code from the translation, or picks
 * one itself, and passes it with the address to the builder, which looks up the sentence. The
 * translation sees numbers alone, so libcurl's own message enters an error through the builder's
 * detail argument. No state is kept between calls.
 */
#include "plat/URLError.h"

#include <curl/curl.h>

#include <cerrno>

namespace plat {

// The header's extern declaration gives this const pointer external linkage; without that include
// it would be local to this file and other users would not link.
const char* const kURLErrorDomain = "NSURLErrorDomain";

namespace {

// Takes any 64-bit code, so one outside the enum still gets the default sentence. A new code needs
// its own case here, or its errors read as unknown. The results are literals and stay valid for
// the whole run.
const char* sentence(int64_t code)
{
    switch (code) {
    case URLErrorCancelled:
        return "cancelled";
    case URLErrorBadURL:
        return "unsupported URL";
    case URLErrorTimedOut:
        return "The request timed out.";
    case URLErrorUnsupportedURL:
        return "unsupported URL";
    case URLErrorCannotFindHost:
        return "A server with the specified hostname could not be found.";
    case URLErrorCannotConnectToHost:
        return "Could not connect to the server.";
    case URLErrorNetworkConnectionLost:
        return "The network connection was lost.";
    case URLErrorHTTPTooManyRedirects:
        return "too many HTTP redirects";
    case URLErrorNotConnectedToInternet:
        return "The Internet connection appears to be offline.";
    case URLErrorBadServerResponse:
        return "The server returned a bad response.";
    case URLErrorCannotDecodeRawData:
        return "The data could not be decoded.";
    case URLErrorDataNotAllowed:
        return "The connection is not allowed over the cellular network.";
    case URLErrorDataLengthExceedsMaximum:
        return "The resource exceeds the maximum size.";
    case URLErrorSecureConnectionFailed:
        return "An SSL error has occurred and a secure connection to the server cannot be made.";
    case URLErrorServerCertificateUntrusted:
        return "The certificate for this server is invalid. You might be connecting to a server that is pretending "
               "to be the server, which could put your confidential information at risk.";
    case URLErrorCannotCreateFile:
        return "The downloaded file could not be created.";
    case URLErrorCannotWriteToFile:
        return "The downloaded file could not be written.";
    default:
        return "An unknown error occurred.";
    }
}

} // namespace

Error makeURLError(int64_t code, const std::string& url, const std::string& detail)
{
    Error error;
    error.domain = kURLErrorDomain;
    error.code = code;
    error.userInfo = Value::dict({{"NSLocalizedDescription", sentence(code)}, {"NSErrorFailingURLStringKey", url}});
    // With an empty detail the key is not set at all, so readers must allow for its absence.
    if (!detail.empty()) {
        error.userInfo.set("detail", detail);
    }
    return error;
}

int64_t urlErrorCodeForTransferResult(int transferResult, int osErrno, long certificateCheck)
{
    // CURLE_OK has no case and would come back as URLErrorUnknown, so call this for failed
    // transfers.
    switch (static_cast<CURLcode>(transferResult)) {
    case CURLE_UNSUPPORTED_PROTOCOL:
        return URLErrorUnsupportedURL;
    case CURLE_URL_MALFORMAT:
        return URLErrorBadURL;
    case CURLE_COULDNT_RESOLVE_PROXY:
    case CURLE_COULDNT_RESOLVE_HOST:
        return URLErrorCannotFindHost;
    case CURLE_COULDNT_CONNECT:
        // The errno matters for this result alone: ENETUNREACH gives -1009, while ECONNREFUSED
        // gives -1004.
        return osErrno == ENETUNREACH || osErrno == ENETDOWN ? URLErrorNotConnectedToInternet
                                                             : URLErrorCannotConnectToHost;
    case CURLE_OPERATION_TIMEDOUT:
        return URLErrorTimedOut;
    // The peer went away after the connection was made: mid-request, before
    // any answer, or part-way through one.
    case CURLE_GOT_NOTHING:
    case CURLE_SEND_ERROR:
    case CURLE_RECV_ERROR:
    case CURLE_PARTIAL_FILE:
    case CURLE_HTTP2:
    case CURLE_HTTP2_STREAM:
        return URLErrorNetworkConnectionLost;
    case CURLE_WEIRD_SERVER_REPLY:
        return URLErrorBadServerResponse;
    case CURLE_TOO_MANY_REDIRECTS:
        return URLErrorHTTPTooManyRedirects;
    case CURLE_FILESIZE_EXCEEDED:
        return URLErrorDataLengthExceedsMaximum;
    case CURLE_BAD_CONTENT_ENCODING:
        return URLErrorCannotDecodeRawData;
    // These results name the certificate or key themselves, so certificateCheck is not consulted.
    case CURLE_PEER_FAILED_VERIFICATION:
    case CURLE_SSL_PINNEDPUBKEYNOTMATCH:
    case CURLE_SSL_INVALIDCERTSTATUS:
    case CURLE_SSL_ISSUER_ERROR:
        return URLErrorServerCertificateUntrusted;
    case CURLE_SSL_CONNECT_ERROR:
        // Here the result alone does not tell why the handshake broke: a nonzero check gives
        // -1202, zero gives -1200.
        return certificateCheck != 0 ? URLErrorServerCertificateUntrusted : URLErrorSecureConnectionFailed;
    case CURLE_SSL_CIPHER:
    case CURLE_SSL_CERTPROBLEM:
    case CURLE_SSL_CACERT_BADFILE:
    case CURLE_SSL_CRL_BADFILE:
    case CURLE_SSL_CLIENTCERT:
    case CURLE_USE_SSL_FAILED:
        return URLErrorSecureConnectionFailed;
    // libcurl also reports this when a write callback accepts fewer bytes than it was offered.
    case CURLE_WRITE_ERROR:
        return URLErrorCannotWriteToFile;
    // CURLE_ABORTED_BY_CALLBACK ends here too, so this map does not yield URLErrorCancelled; a
    // cancel needs its code from elsewhere.
    default:
        return URLErrorUnknown;
    }
}

} // namespace plat
