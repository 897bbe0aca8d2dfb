/*
 * Pairs one retain with one release, so the request cannot be freed while its response exists.
 */
#include "network/HttpResponse.h"

#include "network/HttpRequest.h"

namespace fw::network {

HttpResponse::HttpResponse(HttpRequest* request) : _pHttpRequest(request)
{
    if (_pHttpRequest) {
        _pHttpRequest->retain();
    }
}

HttpResponse::~HttpResponse()
{
    if (_pHttpRequest) {
        _pHttpRequest->release();
    }
}

} // namespace fw::network
