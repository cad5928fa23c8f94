#pragma once

namespace api_requests {

// API posts sent whose answers are not handled yet (tests wait for 0 before they look).
int inFlight();

} // namespace api_requests
