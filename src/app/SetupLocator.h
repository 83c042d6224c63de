#pragma once

// Registers the program's three services as lazily created single instances, in this
// order: StorageService, AuthRepository, AuthService. Creates none of them.
void setupLocator();
