// The URL loading system's failures: the error domain and codes callers
// compare against (the SDK builds the ids players and logs see from them),
// and the map from what the transfer library reports to those codes.
#pragma once

#include <cstdint>
#include <string>

#include "plat/Error.h"

namespace plat {

extern const char* const kURLErrorDomain; // "NSURLErrorDomain"

enum URLErrorCode : int64_t {
    URLErrorUnknown = -1,
    URLErrorCancelled = -999,
    URLErrorBadURL = -1000,
    URLErrorTimedOut = -1001,
    URLErrorUnsupportedURL = -1002,
    URLErrorCannotFindHost = -1003,
    URLErrorCannotConnectToHost = -1004,
    URLErrorNetworkConnectionLost = -1005,
    URLErrorHTTPTooManyRedirects = -1007,
    URLErrorNotConnectedToInternet = -1009,
    URLErrorBadServerResponse = -1011,
    URLErrorCannotDecodeRawData = -1015,
    URLErrorDataNotAllowed = -1020,
    URLErrorDataLengthExceedsMaximum = -1103,
    URLErrorSecureConnectionFailed = -1200,
    URLErrorServerCertificateUntrusted = -1202,
    URLErrorCannotCreateFile = -3000,
    URLErrorCannotWriteToFile = -3003,
};

// An error of the URL domain for the address: userInfo holds
// "NSLocalizedDescription" (the system's sentence for the code),
// "NSErrorFailingURLStringKey" (the address) and, when given, the transfer
// library's own words under "detail".
Error makeURLError(int64_t code, const std::string& url, const std::string& detail = std::string());

// The URL error code for a failed transfer: the transfer library's result
// code, for connection failures the system's errno (an unreachable network
// reads as being offline), and for TLS failures the certificate check's
// result (any failed check reads as an untrusted server, however the
// handshake then ended). Anything unknown is URLErrorUnknown.
int64_t urlErrorCodeForTransferResult(int transferResult, int osErrno, long certificateCheck = 0);

} // namespace plat
