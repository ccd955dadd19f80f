/*
 * Creates the parameter objects once in a fixed array, so pointers from GetParam stay valid for
 * the delegate's lifetime.
 */
#include "framework/core/ieditor_delegate.h"

#include <algorithm>

namespace ostrilon {

// A negative count becomes 0; cast to size_t unclamped, it would request a huge array.
IEditorDelegate::IEditorDelegate(int paramCount)
  : mParamCount(std::max(paramCount, 0))
  , mParams(std::make_unique<IParam[]>(static_cast<size_t>(std::max(paramCount, 0))))
{
}

IEditorDelegate::~IEditorDelegate() = default;

IParam* IEditorDelegate::GetParam(int index)
{
  return index >= 0 && index < mParamCount ? &mParams[static_cast<size_t>(index)] : nullptr;
}

const IParam* IEditorDelegate::GetParam(int index) const
{
  return index >= 0 && index < mParamCount ? &mParams[static_cast<size_t>(index)] : nullptr;
}

} // namespace ostrilon
