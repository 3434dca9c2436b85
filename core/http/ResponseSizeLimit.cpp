/*
 * Builds the error a request reports when a body, or what a compressed body inflates to, passes
 * its in-memory limit.
 */
#include "core/http/ResponseSizeLimit.h"

#include "core/http/HttpRequestError.h"
#include "platform/foundation/Format.h"

namespace core {

pf::ErrorPtr ResponseSizeLimit::exceededError(std::uint64_t limit) {
  // The limit is cast to unsigned long long so that it matches %llu on every platform.
  return pf::Error::make(NetworkRequestErrorDomain, static_cast<long>(HttpRequestErrorCode::ResponseTooLarge),
                         pf::format("The response is larger than the %llu bytes that may be kept in memory",
                                    static_cast<unsigned long long>(limit)));
}

}  // namespace core
