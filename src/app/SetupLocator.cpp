/*
 * Registers factories that fetch their dependencies from the locator when they run, so creating
 * AuthService first creates AuthRepository, and that StorageService. A second call without a reset
 * in between throws at the first registration.
 */
#include "app/SetupLocator.h"

#include "app/Locator.h"
#include "app/Settings.h"
#include "repositories/AuthRepository.h"
#include "repositories/RegistrationKeys.h"
#include "services/AuthService.h"
#include "services/KeychainStore.h"
#include "services/StorageService.h"

void setupLocator() {
    locator().registerLazySingleton<StorageService>(
        [] { return std::make_unique<StorageService>(std::make_unique<KeychainStore>()); });
    locator().registerLazySingleton<AuthRepository>([] {
        // The storage is created here if nothing asked for it before; the sign-in address is also
        // read at this moment, not at registration.
        StorageService& storage = locator().get<StorageService>();
        return std::make_unique<AuthRepository>(storage, Settings::authBaseUrl());
    });
    locator().registerLazySingleton<AuthService>([] {
        AuthRepository& repository = locator().get<AuthRepository>();
        return std::make_unique<AuthService>(repository);
    });
    // The keys of the location registrations whose outcome is unknown, for the whole run.
    locator().registerLazySingleton<RegistrationKeys>([] { return std::make_unique<RegistrationKeys>(); });
}
