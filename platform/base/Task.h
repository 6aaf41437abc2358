#pragma once
// A unit of work for a nuv::ThreadPool.

#include <string>

namespace nuv {

class Task {
 public:
  virtual ~Task() = default;
  /// The work; runs on a pool thread. Exceptions must not escape it.
  virtual void execute() = 0;
  /// A name for logs; by default the demangled run-time type name ("ns::MyTask").
  virtual std::string name() const;
};

}  // namespace nuv
