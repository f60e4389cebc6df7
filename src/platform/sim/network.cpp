// The network client on the simulated machine: a real HTTP client (libcurl) that reaches real
// servers. The machine lacks it when its "missing_libraries" name the system's client library
// or its "missing_functions" name one of the functions the installer needs from it.
#include "platform/network.h"

#include <curl/curl.h>

#include <string>

#include "platform/sim/machine.h"
#include "platform/sim/paths.h"

namespace plat {

namespace {

constexpr char kClientLibrary[] = "wininet.dll";
const char* const kClientFunctions[] = {"InternetOpenA", "InternetOpenUrlA", "InternetReadFile",
                                        "InternetCloseHandle", "HttpQueryInfoA", "InternetCombineUrlA"};
constexpr long kConnectSeconds = 30;
// A transfer that moves less than one byte a second for this long has stalled.
constexpr long kStallSeconds = 60;
// How long one wait for data lasts before the transfer is driven again.
constexpr int kPollMilliseconds = 100;

struct Session {
  std::string agent;
};

struct Request {
  CURL* easy = nullptr;
  CURLM* multi = nullptr;
  std::string pending;  // bytes received and not read yet, from taken on
  size_t taken = 0;
  bool finished = false;
  CURLcode result = CURLE_OK;
};

bool ClientPresent() {
  const sim::Machine& machine = sim::Current();
  for (const std::string& missing : machine.missingLibraries)
    if (sim::SameName(missing, kClientLibrary)) return false;
  for (const std::string& missing : machine.missingFunctions)
    for (const char* function : kClientFunctions)
      if (missing == function) return false;
  return true;
}

size_t Receive(char* data, size_t size, size_t count, void* user) {
  Request* request = static_cast<Request*>(user);
  if (request->taken == request->pending.size()) {
    request->pending.clear();
    request->taken = 0;
  }
  request->pending.append(data, size * count);
  return size * count;
}

// Drives the transfer until data wait to be read or it has finished: false when the client
// cannot drive it.
bool Advance(Request* request) {
  while (request->taken == request->pending.size() && !request->finished) {
    int running = 0;
    if (curl_multi_perform(request->multi, &running) != CURLM_OK) return false;
    int left = 0;
    while (CURLMsg* message = curl_multi_info_read(request->multi, &left)) {
      if (message->msg != CURLMSG_DONE) continue;
      request->finished = true;
      request->result = message->data.result;
    }
    if (running == 0 && !request->finished) return false;
    if (request->taken == request->pending.size() && !request->finished &&
        curl_multi_poll(request->multi, nullptr, 0, kPollMilliseconds, nullptr) != CURLM_OK)
      return false;
  }
  return true;
}

void Release(Request* request) {
  if (request->multi && request->easy) curl_multi_remove_handle(request->multi, request->easy);
  if (request->easy) curl_easy_cleanup(request->easy);
  if (request->multi) curl_multi_cleanup(request->multi);
  delete request;
}

}  // namespace

NetHandle NetOpenSession(const char* agent) {
  if (!ClientPresent()) return nullptr;
  static const bool started = curl_global_init(CURL_GLOBAL_DEFAULT) == CURLE_OK;
  if (!started) return nullptr;
  return new Session{agent ? agent : ""};
}

void NetCloseSession(NetHandle session) { delete static_cast<Session*>(session); }

NetHandle NetOpenUrl(NetHandle session, const char* url) {
  if (!session || !url) return nullptr;
  Request* request = new Request;
  request->easy = curl_easy_init();
  request->multi = curl_multi_init();
  if (!request->easy || !request->multi) {
    Release(request);
    return nullptr;
  }
  CURL* easy = request->easy;
  curl_easy_setopt(easy, CURLOPT_URL, url);
  curl_easy_setopt(easy, CURLOPT_USERAGENT, static_cast<Session*>(session)->agent.c_str());
  // Only web addresses, also after a redirection (never a file of the computer the simulation
  // runs on, nor another protocol).
  curl_easy_setopt(easy, CURLOPT_PROTOCOLS_STR, "http,https");
  curl_easy_setopt(easy, CURLOPT_REDIR_PROTOCOLS_STR, "http,https");
  curl_easy_setopt(easy, CURLOPT_FOLLOWLOCATION, 1L);
  curl_easy_setopt(easy, CURLOPT_MAXREDIRS, static_cast<long>(kMaxRedirects));
  curl_easy_setopt(easy, CURLOPT_SSL_VERIFYPEER, 1L);
  curl_easy_setopt(easy, CURLOPT_SSL_VERIFYHOST, 2L);
  curl_easy_setopt(easy, CURLOPT_CONNECTTIMEOUT, kConnectSeconds);
  curl_easy_setopt(easy, CURLOPT_LOW_SPEED_LIMIT, 1L);
  curl_easy_setopt(easy, CURLOPT_LOW_SPEED_TIME, kStallSeconds);
  curl_easy_setopt(easy, CURLOPT_NOSIGNAL, 1L);
  curl_easy_setopt(easy, CURLOPT_WRITEFUNCTION, &Receive);
  curl_easy_setopt(easy, CURLOPT_WRITEDATA, request);
  if (curl_multi_add_handle(request->multi, easy) != CURLM_OK || !Advance(request) ||
      (request->finished && request->result != CURLE_OK)) {
    Release(request);
    return nullptr;
  }
  // The first data (or the end) have come: the answer they belong to is the final one.
  long status = 0;
  if (curl_easy_getinfo(easy, CURLINFO_RESPONSE_CODE, &status) != CURLE_OK || status != 200) {
    Release(request);
    return nullptr;
  }
  return request;
}

bool NetRead(NetHandle handle, void* buffer, uint32_t size, uint32_t* done) {
  *done = 0;
  Request* request = static_cast<Request*>(handle);
  if (!request || !Advance(request)) return false;
  size_t waiting = request->pending.size() - request->taken;
  if (waiting == 0) return request->result == CURLE_OK;
  size_t n = waiting < size ? waiting : size;
  request->pending.copy(static_cast<char*>(buffer), n, request->taken);
  request->taken += n;
  *done = static_cast<uint32_t>(n);
  return true;
}

void NetCloseUrl(NetHandle request) {
  if (request) Release(static_cast<Request*>(request));
}

}  // namespace plat
