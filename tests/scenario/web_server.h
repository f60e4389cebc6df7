// A web server for the tests of downloaded files: it listens on 127.0.0.1 at a port the system
// picks, from its construction to its destruction, serves the files it is given, counts the
// requests for each path, and misbehaves on purpose where a test asks it to.
#pragma once
#include <httplib.h>

#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <thread>

class TestWebServer {
 public:
  enum class Behaviour {
    kServe,          // the whole file at once
    kCloseHalfway,   // announces the whole length, sends half of it and closes the connection
    kSlow,           // 256 bytes every 10 ms
  };

  // A plain http server; with a certificate and its key (PEM files), an https server.
  TestWebServer(const std::string& certificate = "", const std::string& key = "");
  ~TestWebServer();
  TestWebServer(const TestWebServer&) = delete;
  TestWebServer& operator=(const TestWebServer&) = delete;

  int port() const { return port_; }
  // "http://127.0.0.1:PORT" (or https) followed by path (which starts with '/').
  std::string Url(const std::string& path) const;

  // Serves content at path ("/data/16.bin").
  void Serve(const std::string& path, const std::string& content, Behaviour behaviour = Behaviour::kServe);
  // Serves every file of a host folder under the path prefix ("/data/").
  void ServeFolder(const std::string& prefix, const std::string& folder, Behaviour behaviour = Behaviour::kServe);
  // Answers path with a redirection (302) to location.
  void Redirect(const std::string& path, const std::string& location);
  // Answers path with the status (500, ...) and a short text.
  void Fail(const std::string& path, int status);
  // The requests the server received for path so far.
  int Requests(const std::string& path) const;

 private:
  struct Answer {
    Behaviour behaviour = Behaviour::kServe;
    std::string content;
    std::string location;  // a redirection when not empty
    int status = 200;
  };
  void Handle(const httplib::Request& request, httplib::Response& response);

  std::unique_ptr<httplib::Server> server_;
  std::string scheme_;
  std::thread thread_;
  int port_ = 0;
  mutable std::mutex mutex_;
  std::map<std::string, Answer> answers_;
  std::map<std::string, int> requests_;
};
