#pragma once

// Registers the program's services as lazily created single instances, in this order:
// StorageService, AuthRepository, AuthService, then the keys of location registrations
// whose outcome is unknown (RegistrationKeys). Creates none of them.
void setupLocator();
