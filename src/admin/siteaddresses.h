#pragma once

#include <QString>

// The maker's addresses that the program opens.
namespace kestrum::siteaddress {
inline const QString HomePage = QStringLiteral("https://www.kestrum.example/?from=kestrumdesk");
inline const QString ForgotPassword = QStringLiteral("https://www.kestrum.example/support/admin-password");
inline const QString Site = QStringLiteral("https://www.kestrum.example/");
inline const QString SupportMail = QStringLiteral("support@kestrum.example");
} // namespace kestrum::siteaddress
