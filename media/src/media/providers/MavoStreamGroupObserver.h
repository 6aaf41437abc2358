#pragma once
// Told by a call's stream group, from its destructor, that it is going.

namespace nuv {
namespace ecc {

class MavoStreamGroup;

class MavoStreamGroupObserver {
 public:
  virtual void onMavoStreamGroupDestroy(int groupId, const MavoStreamGroup& group) = 0;
  virtual ~MavoStreamGroupObserver() {}
};

}  // namespace ecc
}  // namespace nuv
