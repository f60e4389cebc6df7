// The network client: the system's WinINet, loaded from the system folder by its full path the
// first time a session opens, its functions looked up by name (the stub does not import it).
#include "platform/network.h"

#include <windows.h>
#include <wininet.h>

#include "platform/system.h"

namespace plat {

namespace {

// The longest address WinINet takes.
constexpr DWORD kMaxUrl = INTERNET_MAX_URL_LENGTH;
// The flags make each request go to the server instead of the cache, leave nothing in the cache,
// send no cookies and show no dialogs, and leave redirections to NetOpenUrl.
constexpr DWORD kOpenFlags = INTERNET_FLAG_RELOAD | INTERNET_FLAG_NO_CACHE_WRITE | INTERNET_FLAG_PRAGMA_NOCACHE |
                             INTERNET_FLAG_NO_AUTO_REDIRECT | INTERNET_FLAG_NO_UI | INTERNET_FLAG_NO_COOKIES;

// Holds the loaded library and its looked-up functions; a null library means none of the pointers
// may be called, and it is reset to all null whenever the library is freed.
struct WinInet {
  LibraryHandle library;
  decltype(&::InternetOpenA) open;
  decltype(&::InternetOpenUrlA) openUrl;
  decltype(&::InternetReadFile) read;
  decltype(&::InternetCloseHandle) close;
  decltype(&::HttpQueryInfoA) queryInfo;
  decltype(&::InternetCombineUrlA) combineUrl;
} g_inet;

template <typename Function>
bool Find(Function* function, const char* name) {
  *function = reinterpret_cast<Function>(LibraryFunction(g_inet.library, name));
  return *function != nullptr;
}

// A load that lacks any one function is undone completely, so a later call tries again from the
// start.
bool LoadClient() {
  if (g_inet.library) return true;
  g_inet.library = LoadSystemLibrary("wininet.dll");
  if (!g_inet.library) return false;
  if (Find(&g_inet.open, "InternetOpenA") && Find(&g_inet.openUrl, "InternetOpenUrlA") &&
      Find(&g_inet.read, "InternetReadFile") && Find(&g_inet.close, "InternetCloseHandle") &&
      Find(&g_inet.queryInfo, "HttpQueryInfoA") && Find(&g_inet.combineUrl, "InternetCombineUrlA"))
    return true;
  FreeSystemLibrary(g_inet.library);
  g_inet = WinInet{};
  return false;
}

// The address begins with the scheme (lower case) and its separator, in any case.
bool StartsWith(const char* url, const char* scheme) {
  // A url shorter than the scheme stops at its terminating zero, which matches no character of the
  // scheme.
  for (; *scheme; ++url, ++scheme) {
    char c = *url;
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    if (c != *scheme) return false;
  }
  return true;
}

bool IsWebAddress(const char* url) { return StartsWith(url, "http://") || StartsWith(url, "https://"); }

// Only these statuses are followed; any other status that is not 200 ends the request.
bool IsRedirection(DWORD status) {
  return status == 301 || status == 302 || status == 303 || status == 307 || status == 308;
}

}  // namespace

NetHandle NetOpenSession(const char* agent) {
  if (!LoadClient()) return nullptr;
  // INTERNET_OPEN_TYPE_PRECONFIG takes the proxy settings configured in the system.
  return g_inet.open(agent, INTERNET_OPEN_TYPE_PRECONFIG, nullptr, nullptr, 0);
}

// The library is freed with the session, so NetRead and NetCloseUrl do nothing on requests still
// open after this, and the next session loads it again.
void NetCloseSession(NetHandle session) {
  if (!g_inet.library) return;
  if (session) g_inet.close(static_cast<HINTERNET>(session));
  FreeSystemLibrary(g_inet.library);
  g_inet = WinInet{};
}

NetHandle NetOpenUrl(NetHandle session, const char* url) {
  // Addresses that would not fit in the fixed buffers are refused instead of being cut short.
  if (!session || !g_inet.library || lstrlenA(url) >= static_cast<int>(kMaxUrl)) return nullptr;
  char current[kMaxUrl];
  lstrcpynA(current, url, kMaxUrl);
  for (int redirects = 0;; ++redirects) {
    // Each address, the first one and each redirection target alike, must be http or https, so a
    // redirection cannot lead to another scheme.
    if (!IsWebAddress(current)) return nullptr;
    HINTERNET request = g_inet.openUrl(static_cast<HINTERNET>(session), current, nullptr, 0, kOpenFlags, 0);
    if (!request) return nullptr;
    DWORD status = 0, size = sizeof status, index = 0;
    // A status that cannot be read is treated as 0, which neither succeeds nor redirects, so the
    // request is closed.
    if (!g_inet.queryInfo(request, HTTP_QUERY_STATUS_CODE | HTTP_QUERY_FLAG_NUMBER, &status, &size, &index)) status = 0;
    if (status == 200) return request;
    char location[kMaxUrl];
    size = sizeof location;
    index = 0;
    // With kMaxRedirects at 2, the first and second redirections are followed and a third ends the
    // loop with null.
    bool follow = IsRedirection(status) && redirects < kMaxRedirects &&
                  g_inet.queryInfo(request, HTTP_QUERY_LOCATION, location, &size, &index);
    g_inet.close(request);
    if (!follow) return nullptr;
    // The new address may be relative to the one that was asked for.
    char next[kMaxUrl];
    DWORD length = sizeof next;
    if (!g_inet.combineUrl(current, location, next, &length, ICU_NO_ENCODE)) return nullptr;
    lstrcpynA(current, next, kMaxUrl);
  }
}

bool NetRead(NetHandle request, void* buffer, uint32_t size, uint32_t* done) {
  DWORD n = 0;
  // done is zero whenever the read fails or the client is not loaded; a successful read with done
  // zero marks the end of the data.
  bool read = g_inet.library && g_inet.read(static_cast<HINTERNET>(request), buffer, size, &n);
  *done = read ? n : 0;
  return read;
}

void NetCloseUrl(NetHandle request) {
  if (request && g_inet.library) g_inet.close(static_cast<HINTERNET>(request));
}

}  // namespace plat
