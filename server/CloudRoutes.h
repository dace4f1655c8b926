#pragma once

#include "cloud/CloudCore.h"
#include "server/HttpExchange.h"

namespace server {

// The API of talebound-cloud over cloud::CloudCore: accounts, tokens and the tree database.
// Blocks while the core hashes passwords or waits for the store: call it off the I/O threads.
HttpReply Route(cloud::CloudCore& core, const HttpRequest& request);

}  // namespace server
