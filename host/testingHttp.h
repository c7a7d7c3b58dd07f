/* Test hooks of the stand-in's WinHTTP. */
#pragma once
#include <string>

namespace hostTesting {

/* HTTPS requests trust only the CA certificates of this PEM file from now on (a test's own
   CA); empty: the system's. Certificate and host name are checked either way. */
void     setHttpTestCa(const std::string& pemFile);
/* WinHttpSendRequest calls made in this process. */
unsigned httpSendCount();

} // namespace hostTesting
