#pragma once
// Logging of the external video window: every line goes to "rivez.vonkrender" at level 4
// through MyAfxTrace; AutoLog marks a method's entry and exit.

#include <string>

#include "platform/logging/NUVLog.h"

class VonkRenderLogger {
 public:
  static NUVLoggerHandle getLogger();
};

void MyAfxTrace(const char* file, const char* function, int line, const char* format, ...)
    __attribute__((format(printf, 4, 5)));

#define VONK_TRACE(...) MyAfxTrace(__FILE__, __func__, __LINE__, __VA_ARGS__)

class AutoLog {
 public:
  explicit AutoLog(const char* method);
  ~AutoLog();
  AutoLog(const AutoLog&) = delete;
  AutoLog& operator=(const AutoLog&) = delete;

 private:
  std::string method_;
};
