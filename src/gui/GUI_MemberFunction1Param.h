#pragma once
// A handler that calls a member function of an object of class T:
//   control->AddClickHandler(this, &Menu::OnStartClicked);   // void Menu::OnStartClicked(GUI::Control*)
// The two-parameter form serves the mouse lists (control and mouse-event record).
#include "gui/GUI_MemberFunctionBase1Param.h"

namespace GUI {

template <class T, class P> class MemberFunction1Param : public MemberFunctionBase1Param<P> {
public:
    using Function = void (T::*)(P);
    MemberFunction1Param(T* object, Function function) : Object(object), Method(function) { }
    void Invoke(P parameter) override { (Object->*Method)(parameter); }
    bool Equals(const MemberFunctionBase1Param<P>& other) const override
    {
        const auto* o = dynamic_cast<const MemberFunction1Param*>(&other);
        return o != nullptr && o->Object == Object && o->Method == Method;
    }

private:
    T* Object;
    Function Method;
};

template <class T, class P, class Q> class MemberFunction2Param : public MemberFunctionBase2Param<P, Q> {
public:
    using Function = void (T::*)(P, Q);
    MemberFunction2Param(T* object, Function function) : Object(object), Method(function) { }
    void Invoke(P first, Q second) override { (Object->*Method)(first, second); }
    bool Equals(const MemberFunctionBase2Param<P, Q>& other) const override
    {
        const auto* o = dynamic_cast<const MemberFunction2Param*>(&other);
        return o != nullptr && o->Object == Object && o->Method == Method;
    }

private:
    T* Object;
    Function Method;
};

} // namespace GUI
