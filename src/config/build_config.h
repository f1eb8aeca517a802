#pragma once
// The compiled-in configuration of the client: its names, its build number and the flavour that
// picks the platform server. Every server address is derived from the flavour's base address and
// computed anew on each read.
#include <QString>

enum class Flavor { production, staging, develop };

// "Flavor." followed by the flavour's name.
QString flavorText(Flavor flavor);

struct BuildConfig {
    QString appTitle;    // display name of the client
    QString appName;     // application code sent to the server
    QString versionCode; // build number
    Flavor flavor = Flavor::develop;
    QString downloadUrl; // page from which the client can be downloaded

    BuildConfig();

    // The API base address of the current flavour (ends in "/api").
    QString baseUrl() const;
    QString userAgreementUrl() const;
    QString privacyAgreementUrl() const;
    QString secrecyAgreementUrl() const;
    QString socketUrl() const;

    // The compiled-in base address of a flavour.
    static QString flavorBaseUrl(Flavor flavor);

    // Derivations from a given base address (what the members above apply to baseUrl()).
    // A server whose API listens on port 19443 serves its static pages on port 8000.
    static QString agreementUrlFrom(const QString &base, const QString &page);
    // The push socket keeps host, port and path of the base address; the scheme follows the
    // base's: "wss" for https, so the socket is as protected as the API, "ws" otherwise.
    static QString socketUrlFrom(const QString &base);

    // Test-only: makes baseUrl() answer the given address whatever the flavour, so tests can point
    // the client at a loopback server. The empty text restores the compiled-in addresses. Never
    // called by the client itself.
    static void setBaseUrlOverrideForTesting(const QString &base);
};

// The one global configuration, created on first access.
BuildConfig &buildConfig();
