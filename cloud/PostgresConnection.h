#pragma once

#include <pqxx/connection>

#include <memory>
#include <string>

namespace cloud {

// A connection of the PostgreSQL store: its session settings made and every statement the store
// uses prepared (names in PostgresConnection.cpp).
std::unique_ptr<pqxx::connection> Connect(const std::string& url);

// Creates the tables and indexes when missing, one server node at a time; gives the url back.
const std::string& CreateSchema(const std::string& url);

}  // namespace cloud
