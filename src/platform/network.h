// The network client that fetches downloaded file data: the system's HTTP client library,
// loaded at run time from the system folder (on the simulated machine a real HTTP client that
// reaches real servers). Only "http://" and "https://" addresses are fetched; certificates are
// checked as the system checks them.
#pragma once
#include "platform/types.h"

namespace plat {

using NetHandle = void*;

// The most redirections an address may go through before its data.
constexpr int kMaxRedirects = 5;

// Loads the client library (the first time) and opens a session that names itself with agent:
// null when the library or one of its functions is missing, or the session cannot be opened.
NetHandle NetOpenSession(const char* agent);
// Closes the session and unloads the client library.
void NetCloseSession(NetHandle session);

// Asks the server for url, following up to kMaxRedirects redirections: a handle to read the
// data from, or null when the server cannot be reached, the address is not http or https, a
// certificate is refused, there are more redirections, or the server's final answer is not
// 200 (OK).
NetHandle NetOpenUrl(NetHandle session, const char* url);
// Reads up to size bytes as they arrive, waiting for them: true with *done bytes (0 at the
// end of the data); false when the transfer failed (the connection broke, the server stalled).
// A connection that the server closes early may end without failure: the caller compares the
// bytes it received with the length it expects.
bool NetRead(NetHandle request, void* buffer, uint32_t size, uint32_t* done);
void NetCloseUrl(NetHandle request);

}  // namespace plat
