// Linked into quintar_double: when the process ends, the runtime calls the entry point made are
// printed, one a line, and checked against the framework's order. A step left out, made twice
// or out of order ends the process with 1, so the double's test fails on what the entry point
// did, not only on its exit code.
#include <stdio.h>
#include <stdlib.h>

#include <string>
#include <vector>

#include "cef/testing/fake_runtime.h"

namespace {

const std::vector<std::string> kExpectedCalls = {
    "cef_sandbox_info_create", "CefExecuteProcess", "CefInitialize",
    "CefRunMessageLoop",       "CefShutdown",       "cef_sandbox_info_destroy",
};

class ExitCheck {
 public:
  // Made first, so the runtime's record outlives this object.
  ExitCheck() { cef_testing::FakeRuntime::Get(); }

  ~ExitCheck() {
    const std::vector<std::string>& calls = cef_testing::FakeRuntime::Get().calls.calls();
    for (const std::string& call : calls) printf("%s\n", call.c_str());
    fflush(stdout);
    if (calls != kExpectedCalls) {
      fprintf(stderr, "the entry point's runtime calls are not the framework's order\n");
      fflush(stderr);
      _Exit(1);
    }
  }
};

ExitCheck exit_check;

}  // namespace
