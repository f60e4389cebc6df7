#include "scenario/web_server.h"

#include <chrono>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <stdexcept>

namespace {

// kSlowBlock and kSlowPause set the pace of Behaviour::kSlow: at most 256 bytes per 10 ms.
constexpr size_t kSlowBlock = 256;
constexpr auto kSlowPause = std::chrono::milliseconds(10);

std::string ReadHostFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

}  // namespace

TestWebServer::TestWebServer(const std::string& certificate, const std::string& key) {
  // An empty certificate selects plain http, and key is then ignored.
  if (certificate.empty()) {
    server_ = std::make_unique<httplib::Server>();
    scheme_ = "http";
  } else {
    auto secure = std::make_unique<httplib::SSLServer>(certificate.c_str(), key.c_str());
    if (!secure->is_valid()) throw std::runtime_error("the test web server cannot use the certificate " + certificate);
    server_ = std::move(secure);
    scheme_ = "https";
  }
  // The pattern ".*" matches every path, so each GET goes to Handle, including paths with no
  // answer.
  server_->Get(".*", [this](const httplib::Request& request, httplib::Response& response) { Handle(request, response); });
  // Port 0 or less means the bind failed, and construction is refused.
  port_ = server_->bind_to_any_port("127.0.0.1");
  if (port_ <= 0) throw std::runtime_error("the test web server cannot listen on 127.0.0.1");
  // listen_after_bind blocks until stop(), so it runs on thread_; the loop after it waits until
  // requests can be accepted.
  thread_ = std::thread([this] { server_->listen_after_bind(); });
  while (!server_->is_running()) std::this_thread::sleep_for(std::chrono::milliseconds(1));
}

TestWebServer::~TestWebServer() {
  // stop() must come first, since thread_ stays in listen_after_bind until the server stops.
  server_->stop();
  thread_.join();
}

std::string TestWebServer::Url(const std::string& path) const {
  return scheme_ + "://127.0.0.1:" + std::to_string(port_) + path;
}

void TestWebServer::Serve(const std::string& path, const std::string& content, Behaviour behaviour) {
  std::lock_guard<std::mutex> lock(mutex_);
  Answer& a = answers_[path];
  // Resetting the whole entry clears any location or status left by an earlier Redirect or Fail on
  // the same path.
  a = Answer{};
  a.behaviour = behaviour;
  a.content = content;
}

void TestWebServer::ServeFolder(const std::string& prefix, const std::string& folder, Behaviour behaviour) {
  for (const auto& file : std::filesystem::directory_iterator(folder))
    Serve(prefix + file.path().filename().string(), ReadHostFile(file.path().string()), behaviour);
}

void TestWebServer::Redirect(const std::string& path, const std::string& location) {
  std::lock_guard<std::mutex> lock(mutex_);
  answers_[path] = Answer{};
  answers_[path].location = location;
  answers_[path].status = 302;
}

void TestWebServer::Fail(const std::string& path, int status) {
  std::lock_guard<std::mutex> lock(mutex_);
  answers_[path] = Answer{};
  answers_[path].status = status;
}

int TestWebServer::Requests(const std::string& path) const {
  std::lock_guard<std::mutex> lock(mutex_);
  auto it = requests_.find(path);
  return it == requests_.end() ? 0 : it->second;
}

void TestWebServer::Handle(const httplib::Request& request, httplib::Response& response) {
  Answer answer;
  {
    std::lock_guard<std::mutex> lock(mutex_);
    // Counted before the lookup, so requests answered with 404 count as well.
    ++requests_[request.path];
    auto it = answers_.find(request.path);
    if (it == answers_.end()) {
      response.status = 404;
      response.set_content("not found", "text/plain");
      return;
    }
    // The answer is copied under the lock and the response is built after releasing it, so slow
    // bodies do not block Serve or Requests.
    answer = it->second;
  }
  // A location takes precedence over the status and content.
  if (!answer.location.empty()) {
    response.set_redirect(answer.location, answer.status);
    return;
  }
  if (answer.status != 200) {
    response.status = answer.status;
    response.set_content("the server says no", "text/plain");
    return;
  }
  // The content providers below capture their own copy of the content because they run after
  // Handle has returned.
  const std::string content = answer.content;
  switch (answer.behaviour) {
    case Behaviour::kServe:
      response.set_content(content, "application/octet-stream");
      return;
    case Behaviour::kCloseHalfway:
      response.set_content_provider(content.size(), "application/octet-stream",
                                    [content](size_t offset, size_t, httplib::DataSink& sink) {
                                      // Writes the first half in one call; the next call starts at
                                      // that half and returns false, dropping the connection under
                                      // a length that announced everything. For 1000 bytes: 500
                                      // bytes at offset 0, then refusal at offset 500.
                                      if (offset >= content.size() / 2) return false;  // the connection is dropped
                                      sink.write(content.data() + offset, content.size() / 2 - offset);
                                      return true;
                                    });
      return;
    case Behaviour::kSlow:
      response.set_content_provider(content.size(), "application/octet-stream",
                                    [content](size_t offset, size_t, httplib::DataSink& sink) {
                                      std::this_thread::sleep_for(kSlowPause);
                                      // Each call waits 10 ms and writes at most 256 bytes; 1000
                                      // bytes take four calls (256, 256, 256, 232), about 40 ms.
                                      sink.write(content.data() + offset, std::min(kSlowBlock, content.size() - offset));
                                      return true;
                                    });
      return;
  }
}
