#pragma once
// Ids that go into a request's path. An id is one path segment: whatever it holds ("/", "?", "#",
// "%", blanks) is percent-encoded, so it cannot address another resource or start a query; an id
// that is absent, empty or a dot segment is refused before anything is sent, rather than asking
// for ".../null" or for the collection the path names without its id.
#include <QCoroTask>
#include <QString>
#include <exception>
#include <optional>
#include <stdexcept>

// A call was asked to put an absent or unusable id into its path; nothing was sent.
class InvalidPathIdError : public std::invalid_argument {
public:
    explicit InvalidPathIdError(const QString &what) : std::invalid_argument(what.toStdString()) {}
};

namespace pathsegment {

// path (ending in "/") followed by the id, encoded as one segment. Throws InvalidPathIdError for
// an absent or empty id and for "." and "..". name says which id it was, for the error's text.
QString append(const QString &path, const std::optional<QString> &id, const char *name);

// A task that fails at once with the given error: the form of a failure for the methods that hand
// back the client's request task without a body of their own.
template <class T>
QCoro::Task<T> failed(std::exception_ptr error) {
    std::rethrow_exception(error);
    co_return T{};
}

} // namespace pathsegment
