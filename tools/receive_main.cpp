#include <iostream>

#include "http_receiver.h"

int main(int argc, char**) {
  if (argc > 1) {
    std::cerr << "Usage: quillon-receive\n"
                 "Listens on a free loopback port and prints its URL. Then it prints the first request and ends.\n";
    return 2;
  }
  standin::HttpReceiver receiver;
  std::cout << receiver.Server.Url() << std::endl;
  const std::vector<standin::HttpRequest> requests = receiver.WaitFor(1);
  if (requests.empty()) {
    std::cerr << "quillon-receive: no request arrived\n";
    return 1;
  }
  std::cout << requests.front().Head << "\r\n\r\n" << requests.front().Body << std::endl;
}
