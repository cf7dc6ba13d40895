#pragma once

#include <vector>

#include "core/Core_Object.h"

namespace Physics2D {

// Writes the derivative of `input` at `time` into `output` (same length). The two
// buffers may be the same vector: the Heun corrector evaluates in place.
typedef void (*DerivativeFunction)(float time, const std::vector<float>& input, std::vector<float>& output,
                                   void* userData);

// An explicit integrator that advances a float state vector by one step.
class ODESolver : public Core::Object {
public:
    ODESolver();
    ODESolver(DerivativeFunction function, const std::vector<float>& initialState, void* userData);

    virtual void Step(float h) = 0;

    void SetDerivative(DerivativeFunction function, void* userData);
    DerivativeFunction GetDerivative() const { return m_function; }
    void* GetUserData() const { return m_userData; }

    std::vector<float>& GetState() { return m_state; }
    const std::vector<float>& GetState() const { return m_state; }
    const std::vector<float>& GetNextState() const { return m_next; }
    float GetTime() const { return m_time; }

protected:
    // The shared stream part: state, next state, time. Work buffers follow in the kinds.
    void SaveBase(Core::File& file) const;
    bool LoadBase(Core::File& file);
    // Every buffer the step loop indexes must be as long as the next state.
    bool BuffersMatch(const std::vector<float>& buffer) const { return buffer.size() == m_next.size(); }

    void Evaluate(float time, const std::vector<float>& input, std::vector<float>& output);

    DerivativeFunction m_function;
    std::vector<float> m_state;
    std::vector<float> m_next;
    float m_time;
    void* m_userData;
};

// Float-array stream form: int32 count, then the elements as float32.
void WriteFloatVector(Core::File& file, const std::vector<float>& values);
bool ReadFloatVector(Core::File& file, std::vector<float>& values);

} // namespace Physics2D
