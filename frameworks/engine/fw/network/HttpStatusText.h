// The status text that the client's header text gives for a status code.
#pragma once

namespace fw::network {

// The standard reason phrase of a code ("OK" for 200, "Not Found" for 404);
// a code outside the table gets its class's name ("Client Error" for an
// unknown 4xx). Never null.
const char* httpStatusText(long code);

} // namespace fw::network
