/*
 * Stream form of four floats, one float write or read each, in field order.
 */
#include "math/Math_Vector4D.h"

#include "core/Core_File.h"

namespace Math {

void WriteFloat4(Core::File& file, float first, float second, float third, float fourth)
{
    file.WriteFloat(first);
    file.WriteFloat(second);
    file.WriteFloat(third);
    file.WriteFloat(fourth);
}

void ReadFloat4(Core::File& file, float& first, float& second, float& third, float& fourth)
{
    // Separate statements fix the read order, which one argument list would leave unspecified.
    first = file.ReadFloat();
    second = file.ReadFloat();
    third = file.ReadFloat();
    fourth = file.ReadFloat();
}

void WriteFloat4(Core::File& file, const Vector4D& v)
{
    WriteFloat4(file, v.x, v.y, v.z, v.w);
}

void ReadFloat4(Core::File& file, Vector4D& v)
{
    ReadFloat4(file, v.x, v.y, v.z, v.w);
}

} // namespace Math
