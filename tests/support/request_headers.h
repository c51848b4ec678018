#pragma once

// Header look-ups in a request as the loopback backend received it.

#include "backend_types.h"

#include <QString>

#include <optional>
#include <string>

// The first header of that name (compared without regard to case) as text, or none.
inline std::optional<QString> headerOf(const backend_sim::ReceivedRequest &request, const std::string &name)
{
    const std::optional<std::string> value = request.header(name);
    return value ? std::optional(QString::fromStdString(*value)) : std::nullopt;
}
