#pragma once
// The abstract event handler: Invoke runs it with the control that fired the event (and,
// for the mouse lists, the mouse-event record). Handlers are owned by the list they sit in.
namespace GUI {

template <class P> class MemberFunctionBase1Param {
public:
    virtual ~MemberFunctionBase1Param() = default;
    virtual void Invoke(P parameter) = 0;
    // True when the other handler calls the same member function on the same object.
    virtual bool Equals(const MemberFunctionBase1Param& other) const = 0;
};

template <class P, class Q> class MemberFunctionBase2Param {
public:
    virtual ~MemberFunctionBase2Param() = default;
    virtual void Invoke(P first, Q second) = 0;
    virtual bool Equals(const MemberFunctionBase2Param& other) const = 0;
};

} // namespace GUI
