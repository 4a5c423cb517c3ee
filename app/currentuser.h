#pragma once

// The logged-in user's id (kullanicilar.id), as the login gave it to the main window's `kullaniciid`;
// 0 before there is a main window. The one place screens read it for the audit stamps.
int currentUserId();
