/*
 * Keeps its own copy of the body and one counted reference to the callback target.
 */
#include "network/HttpRequest.h"

namespace fw::network {

HttpRequest::~HttpRequest()
{
    if (_pTarget) {
        _pTarget->release();
    }
}

void HttpRequest::setRequestData(const char* buffer, size_t length)
{
    if (buffer && length > 0) {
        _requestData.assign(buffer, buffer + length);
    } else {
        _requestData.clear();
    }
}

void HttpRequest::setResponseCallback(Ref* target, SEL_HttpResponse selector)
{
    // Retaining first keeps the object alive when the same target is set again.
    if (target) {
        target->retain();
    }
    if (_pTarget) {
        _pTarget->release();
    }
    _pTarget = target;
    _pSelector = selector;
}

} // namespace fw::network
