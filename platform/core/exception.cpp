/*
 * Builds the UTF-8 copy that what() points into from message_, which must stay declared before
 * utf8_.
 */
#include "platform/core/exception.h"

namespace zorvex {

Exception::Exception(QString message)
    : message_(std::move(message))
    , utf8_(message_.toStdString())
{
}

} // namespace zorvex
