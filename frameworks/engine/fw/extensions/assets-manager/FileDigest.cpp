/*
 * Feeds a file to OpenSSL's MD5 in 64 KiB blocks; owning pointers hold the file and the digest
 * context, so each early return releases both.
 */
#include "extensions/assets-manager/FileDigest.h"

#include <openssl/evp.h>

#include <cstdio>
#include <memory>

#include "platform/TextCodec.h"

namespace fw::extension {

std::string fileMd5(const std::string& path)
{
    std::unique_ptr<FILE, int (*)(FILE*)> file(std::fopen(path.c_str(), "rb"), &std::fclose);
    std::unique_ptr<EVP_MD_CTX, void (*)(EVP_MD_CTX*)> context(EVP_MD_CTX_new(), &EVP_MD_CTX_free);
    if (!file || !context || EVP_DigestInit_ex(context.get(), EVP_md5(), nullptr) != 1) {
        return "";
    }
    unsigned char block[64 * 1024];
    size_t read = 0;
    while ((read = std::fread(block, 1, sizeof block, file.get())) > 0) {
        if (EVP_DigestUpdate(context.get(), block, read) != 1) {
            return "";
        }
    }
    unsigned char digest[EVP_MAX_MD_SIZE];
    unsigned int length = 0;
    // fread gives 0 at the end of the file and on a read error alike, so ferror tells them apart;
    // without it a partly read file would get a digest.
    if (std::ferror(file.get()) || EVP_DigestFinal_ex(context.get(), digest, &length) != 1) {
        return "";
    }
    return codec::hexText(digest, length);
}

} // namespace fw::extension
