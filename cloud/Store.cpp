#include "cloud/Store.h"

namespace cloud {

std::vector<std::string> AncestorsOf(const std::string& path) {
    std::vector<std::string> ancestors;
    if (path.empty())
        return ancestors;
    ancestors.emplace_back();
    for (std::size_t slash = path.find('/', 1); slash != std::string::npos;
         slash = path.find('/', slash + 1))
        ancestors.push_back(path.substr(0, slash));
    return ancestors;
}

ApiError ReadTooLarge(std::size_t maxBytes) {
    return MakeError(ErrorCode::TooLarge, "the subtree holds more than " +
                                              std::to_string(maxBytes) +
                                              " bytes; read its parts one by one");
}

Outcome<std::unique_ptr<Store>> OpenStore(const std::string& url, int readConnections,
                                          int writeConnections) {
    ApiError error;
    std::unique_ptr<Store> store;
    if (url.rfind("sqlite:", 0) == 0) {
        store = OpenSqliteStore(url.substr(7), readConnections, error);
    } else if (url.rfind("postgresql://", 0) == 0 || url.rfind("postgres://", 0) == 0) {
        store = OpenPostgresStore(url, readConnections, writeConnections, error);
    } else {
        return MakeError(ErrorCode::Internal, "the store must be sqlite:PATH or postgresql://...");
    }
    if (!store)
        return error;
    return store;
}

}  // namespace cloud
