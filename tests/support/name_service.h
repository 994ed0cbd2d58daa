// libcurl answers for "localhost" without its resolver, and any other name would be looked up on the network. So the
// test programs have a name service of their own. It knows receiver.test, and keeps a lookup of dead.test waiting.
#pragma once

namespace test {

// Lookups of dead.test wait for as long as it lives.
class DeadNameServer {
 public:
  DeadNameServer();
  DeadNameServer(const DeadNameServer&) = delete;
  DeadNameServer& operator=(const DeadNameServer&) = delete;
  ~DeadNameServer();

  bool HoldsALookup() const;
};

}  // namespace test
