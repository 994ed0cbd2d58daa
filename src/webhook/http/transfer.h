#pragma once

#include <chrono>
#include <cstddef>
#include <memory>
#include <optional>
#include <string_view>

#include <curl/curl.h>

#include "webhook/http/client.h"

namespace hx::http {

// One request on its way: its easy handle and the response so far. libcurl holds its address, so it never moves.
class Transfer {
 public:
  Transfer(Request request, Completion completion);
  Transfer(const Transfer&) = delete;
  Transfer& operator=(const Transfer&) = delete;

  // Hands the request to the easy handle. False when libcurl refuses any part of it.
  bool Configure();

  CURL* Handle() const { return Easy.get(); }

  // Calls the completion.
  void Finish(CURLcode result);

 private:
  template <typename Value>
  bool Set(CURLoption option, Value value) {
    return curl_easy_setopt(Easy.get(), option, value) == CURLE_OK;
  }
  bool SetMethod();
  bool SetHeaders();
  void ShareAuthorities();
  int LastStatus() const;

  // The callback through which libcurl hands received bytes to one of the two below.
  template <void (Transfer::*Store)(std::string_view)>
  static std::size_t Receive(char* data, std::size_t size, std::size_t count, void* transfer) noexcept;
  void OnBodyData(std::string_view data);
  void OnHeaderLine(std::string_view line);

  // libcurl calls this whenever bytes move, and once a second when none do. It ends a response that goes on too long.
  static int OnProgress(void* transfer, curl_off_t, curl_off_t downloaded, curl_off_t, curl_off_t uploaded) noexcept;

  Request Sent;
  Completion OnFinished;
  Response Received;
  std::size_t ReceivedBytes = 0;
  curl_off_t MostUploaded = 0;
  std::optional<std::chrono::steady_clock::time_point> Deadline;
  CURLcode AbortedFor = CURLE_OK;
  std::unique_ptr<curl_slist, decltype(&curl_slist_free_all)> HeaderLines{nullptr, curl_slist_free_all};
  std::unique_ptr<CURL, decltype(&curl_easy_cleanup)> Easy{curl_easy_init(), curl_easy_cleanup};
};

}  // namespace hx::http
