#pragma once

// How an HTTP status is named to the user: "HTTP 502 Bad Gateway".

#include <QByteArray>
#include <QString>

// "HTTP " + the status + the reason phrase the server sent, or, where it sent none (HTTP/2 has
// none), the phrase the HTTP standard registers for that status; only the number when neither
// exists.
QString statusText(int status, const QByteArray &reason);
