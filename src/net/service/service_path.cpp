#include "net/service/service_path.h"

#include "net/api/api.h"
#include "net/api/request_error.h"
#include "net/api/response_data.h"
#include "net/service/path_segment.h"
#include "net/service/service_frame.h"
#include "util/json.h"

#include <memory>

namespace servicepath {

QString segment(const std::optional<QString> &id, const char *what) { return pathsegment::append({}, id, what); }

// The client itself refuses a byte reply that is the platform's error envelope, whatever its
// declared type; what arrives here is the file.
std::optional<QByteArray> checkedBytes(const HttpResponse &reply) { return serviceframe::bytes(reply); }

} // namespace servicepath
