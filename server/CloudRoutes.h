#pragma once

#include "cloud/CloudCore.h"
#include "server/HttpExchange.h"

#include <functional>

namespace server {

// The API of talebound-cloud over cloud::CloudCore: accounts, tokens and the tree database.
// Blocks while the core hashes passwords or waits for the store: call it off the I/O threads.
HttpReply Route(cloud::CloudCore& core, const HttpRequest& request);

// Starts a write to the tree (PUT or DELETE below /v1/db/) without waiting for its commit:
// the request is checked on the calling thread and `done` gets the reply, from the thread that
// committed it or at once when it is refused. False, and nothing is done, for any other request.
bool StartTreeWrite(cloud::CloudCore& core, const HttpRequest& request,
                    std::function<void(HttpReply)> done);

// True for a read of the tree (GET below /v1/db/) that the core answers from the store's
// threads; StartTreeRead starts it, and `done` gets the reply from there (or at once when it is
// refused). False, and nothing is done, for any other request.
bool ReadsTreeInBackground(const cloud::CloudCore& core, const HttpRequest& request);
bool StartTreeRead(cloud::CloudCore& core, const HttpRequest& request,
                   std::function<void(HttpReply)> done);

}  // namespace server
