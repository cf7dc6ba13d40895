#include "physics2d/Physics_ODESolver.h"

#include <algorithm>

#include "physics2d/Physics_StreamIO.h"

namespace Physics2D {

namespace {
// An integrator's arrays are a rigid body's three components; anything near this is
// already far beyond what a saved game can hold.
const int32_t kMaxFloatVector = 4096;
} // namespace

ODESolver::ODESolver() : m_function(nullptr), m_time(0.0f), m_userData(nullptr) { }

ODESolver::ODESolver(DerivativeFunction function, const std::vector<float>& initialState, void* userData)
    : m_function(function), m_state(initialState), m_next(initialState), m_time(0.0f), m_userData(userData)
{
}

void ODESolver::SetDerivative(DerivativeFunction function, void* userData)
{
    m_function = function;
    m_userData = userData;
}

void ODESolver::Evaluate(float time, const std::vector<float>& input, std::vector<float>& output)
{
    if (m_function) {
        m_function(time, input, output, m_userData);
        return;
    }
    // Not bound to a body yet (read from a stream on its own): no change.
    std::fill(output.begin(), output.end(), 0.0f);
}

void ODESolver::SaveBase(Core::File& file) const
{
    WriteFloatVector(file, m_state);
    WriteFloatVector(file, m_next);
    StreamIO::WriteFloat(file, m_time);
}

bool ODESolver::LoadBase(Core::File& file)
{
    return ReadFloatVector(file, m_state) && ReadFloatVector(file, m_next) && StreamIO::ReadFloat(file, m_time) &&
        m_state.size() == m_next.size();
}

void WriteFloatVector(Core::File& file, const std::vector<float>& values)
{
    StreamIO::WriteInt32(file, static_cast<int32_t>(values.size()));
    for (float v : values)
        StreamIO::WriteFloat(file, v);
}

bool ReadFloatVector(Core::File& file, std::vector<float>& values)
{
    int32_t count = 0;
    if (!StreamIO::ReadCount(file, count, kMaxFloatVector, 4))
        return false;
    std::vector<float> read(static_cast<size_t>(count));
    for (float& v : read) {
        if (!StreamIO::ReadFloat(file, v))
            return false;
    }
    values.swap(read);
    return true;
}

} // namespace Physics2D
