#pragma once

#include <functional>
#include <memory>
#include <string>
#include <string_view>

#include "engine/assets/AssetRequest.h"
#include "engine/core/Object.h"
#include "engine/core/Result.h"
#include "engine/core/Routine.h"

namespace talebound {

// An asset request together with what its text reads into. It is done once the bytes have arrived
// and been read: a text that does not follow its format counts as a failed load, with an error
// naming the file. Reading happens on the main thread, the first time the load is polled after
// the bytes are in.
template <typename T>
class AssetLoad {
public:
    using Reader = std::function<engine::Result<std::shared_ptr<T>>(std::string_view text,
                                                                    std::string_view address)>;
    using Completion = std::function<void(const std::shared_ptr<T>&)>;

    // `onLoaded` runs once, on success, before the load reports done.
    AssetLoad(std::shared_ptr<engine::AssetRequest> request, Reader reader,
              Completion onLoaded = {})
        : _request(std::move(request)),
          _reader(std::move(reader)),
          _onLoaded(std::move(onLoaded)) {}

    const std::string& Address() const { return _request->Address(); }
    bool Done() const {
        Settle();
        return _done;
    }
    // The fraction of the bytes read, 1 once done.
    float Progress() const { return Done() ? 1.0f : _request->Progress(); }
    bool Succeeded() const { return Done() && _error.empty(); }
    bool Failed() const { return Done() && !_error.empty(); }
    const std::string& Error() const { return _error; }
    // Empty until it has succeeded.
    const std::shared_ptr<T>& Result() const { return _result; }
    const std::shared_ptr<engine::AssetRequest>& Request() const { return _request; }

    // Inside a routine, co_await a load to wait until it is done.
    engine::WaitUntil operator co_await() const {
        return engine::WaitUntil([this] { return Done(); });
    }

private:
    void Settle() const {
        if (_done || !_request->Done()) {
            return;
        }
        _done = true;
        if (_request->Failed() || _request->Released()) {
            _error =
                _request->Failed() ? _request->Error() : "The asset " + Address() + " was released";
            return;
        }
        auto read = _reader(_request->Text(), Address());
        _request->Release();  // the text is read; keeping its bytes would only take memory
        if (!read.Ok()) {
            _error = read.Message();
            return;
        }
        _result = std::move(read).Value();
        if (_onLoaded) {
            _onLoaded(_result);
        }
    }

    std::shared_ptr<engine::AssetRequest> _request;
    Reader _reader;
    Completion _onLoaded;
    mutable bool _done = false;
    mutable std::string _error;
    mutable std::shared_ptr<T> _result;
};

// Where a loaded asset is kept once its load has succeeded. Shared by the copies of the entry that
// owns it, and the host of the routine that waits for its load.
template <typename T>
struct LoadedSlot : engine::Object {
    std::shared_ptr<T> value;
};

// Starts a load into `slot`: the request's text is read with `reader` and kept in the slot on
// success. A routine hosted by the slot waits for the load, so the slot fills as soon as the bytes
// are in even when nobody polls. Without a running engine the load fills the slot when polled.
template <typename T>
std::shared_ptr<AssetLoad<T>> StartLoadInto(const std::shared_ptr<LoadedSlot<T>>& slot,
                                            std::shared_ptr<engine::AssetRequest> request,
                                            typename AssetLoad<T>::Reader reader);

}  // namespace talebound

#include "game/story/catalogue/AssetLoadInl.h"
