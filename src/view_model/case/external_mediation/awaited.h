#pragma once
// Awaits a request that was started beside others and keeps its failure instead of throwing, so a
// model can start two requests at once, wait for both and then decide on what came back. The first
// failure is kept; later ones do not replace it.
#include <QCoroTask>
#include <exception>
#include <type_traits>

namespace extmed {
template <class T, class Out>
QCoro::Task<void> awaited(QCoro::Task<T> task, Out *out, std::exception_ptr *failure) {
    try {
        if constexpr (std::is_void_v<T>)
            co_await std::move(task);
        else
            *out = co_await std::move(task);
    } catch (...) {
        if (!*failure)
            *failure = std::current_exception();
    }
}
} // namespace extmed
