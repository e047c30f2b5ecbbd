// What an edit of the native engine comes to: done; failed, with the
// message the user reads (the same the apktool route gives for that
// script); or unsupported, naming what the native engine does not carry
// out, so that the build can take the apktool route instead.
#pragma once

#include <string>

namespace apkweld {

struct EditResult {
    enum class Status { Done, Failed, Unsupported };
    Status status = Status::Done;
    std::string message;

    static EditResult done() { return {}; }
    static EditResult failed(const std::string &m) { return {Status::Failed, m}; }
    static EditResult unsupported(const std::string &m) { return {Status::Unsupported, m}; }
    explicit operator bool() const { return status == Status::Done; }
};

} // namespace apkweld
