#pragma once

// Backend calls and picture fetches go through the proxy the system names: on Windows the
// Internet Options settings, a PAC script or WPAD; on Linux the desktop's settings or the usual
// http_proxy, https_proxy and no_proxy variables. Called once, before the first request.
void followSystemProxy();
