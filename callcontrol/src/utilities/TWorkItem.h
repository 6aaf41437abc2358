#pragma once
// A work item that calls a member function of an object with up to five stored arguments.
//
// TWorkItem<T> calls (obj->*f)(); TWorkItem<T, A1> calls (obj->*f)(a1); and so on up to
// five arguments. The object is held by plain pointer (not owned) and must outlive the item's
// run; a null object or function makes run() do nothing. Arguments are stored by value.

#include "callcontrol/src/common/thread/WorkItem.h"

/// Marks an unused argument slot.
struct Empty {};

template <class T, class A1 = Empty, class A2 = Empty, class A3 = Empty, class A4 = Empty,
          class A5 = Empty>
class TWorkItem : public WorkItem {
 public:
  typedef void (T::*F0)();
  typedef void (T::*F1)(A1);
  typedef void (T::*F2)(A1, A2);
  typedef void (T::*F3)(A1, A2, A3);
  typedef void (T::*F4)(A1, A2, A3, A4);
  typedef void (T::*F5)(A1, A2, A3, A4, A5);

  TWorkItem(T* object, F0 f) : object_(object), arity_(0) { f0_ = f; }
  TWorkItem(T* object, F1 f, A1 a1) : object_(object), arity_(1), a1_(a1) { f1_ = f; }
  TWorkItem(T* object, F2 f, A1 a1, A2 a2) : object_(object), arity_(2), a1_(a1), a2_(a2) {
    f2_ = f;
  }
  TWorkItem(T* object, F3 f, A1 a1, A2 a2, A3 a3)
      : object_(object), arity_(3), a1_(a1), a2_(a2), a3_(a3) {
    f3_ = f;
  }
  TWorkItem(T* object, F4 f, A1 a1, A2 a2, A3 a3, A4 a4)
      : object_(object), arity_(4), a1_(a1), a2_(a2), a3_(a3), a4_(a4) {
    f4_ = f;
  }
  TWorkItem(T* object, F5 f, A1 a1, A2 a2, A3 a3, A4 a4, A5 a5)
      : object_(object), arity_(5), a1_(a1), a2_(a2), a3_(a3), a4_(a4), a5_(a5) {
    f5_ = f;
  }

  void run() override {
    if (object_ == nullptr) return;
    switch (arity_) {
      case 0: run0(); break;
      case 1: run1(); break;
      case 2: run2(); break;
      case 3: run3(); break;
      case 4: run4(); break;
      case 5: run5(); break;
    }
  }
  virtual void run0() {
    if (f0_) (object_->*f0_)();
  }
  virtual void run1() {
    if (f1_) (object_->*f1_)(a1_);
  }
  virtual void run2() {
    if (f2_) (object_->*f2_)(a1_, a2_);
  }
  virtual void run3() {
    if (f3_) (object_->*f3_)(a1_, a2_, a3_);
  }
  virtual void run4() {
    if (f4_) (object_->*f4_)(a1_, a2_, a3_, a4_);
  }
  virtual void run5() {
    if (f5_) (object_->*f5_)(a1_, a2_, a3_, a4_, a5_);
  }

 private:
  T* object_;
  int arity_;
  F0 f0_ = nullptr;
  F1 f1_ = nullptr;
  F2 f2_ = nullptr;
  F3 f3_ = nullptr;
  F4 f4_ = nullptr;
  F5 f5_ = nullptr;
  A1 a1_{};
  A2 a2_{};
  A3 a3_{};
  A4 a4_{};
  A5 a5_{};
};
