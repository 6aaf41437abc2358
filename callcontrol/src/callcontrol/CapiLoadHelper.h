#pragma once
// Loads and unloads the security library around every use of it (each secure connection
// and each secure configuration session).

namespace nuv {
namespace idm {

class CapiLoadHelper {
 public:
  virtual ~CapiLoadHelper() {}
  virtual void load() = 0;
  virtual void unload() = 0;
};

}  // namespace idm
}  // namespace nuv
