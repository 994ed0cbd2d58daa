#pragma once

#include <atomic>
#include <csignal>
#include <memory>
#include <string>
#include <string_view>
#include <utility>

#include <openssl/ssl.h>
#include <openssl/x509.h>

#include "http_receiver.h"

namespace test {

// Answers 200 over TLS, or 307 when it is given a location, with a certificate for localhost that it signs itself.
class TlsServer {
 public:
  explicit TlsServer(std::string location = "") : Location(std::move(location)) {
    std::signal(SIGPIPE, SIG_IGN);  // OpenSSL writes to clients that may have gone.
    const Owned<EVP_PKEY> key(EVP_PKEY_Q_keygen(nullptr, nullptr, "EC", "P-256"), EVP_PKEY_free);
    const Owned<X509> certificate(X509_new(), X509_free);
    X509_NAME* name = X509_get_subject_name(certificate.get());
    X509_NAME_add_entry_by_txt(name, "CN", MBSTRING_ASC, reinterpret_cast<const unsigned char*>("localhost"), -1, -1,
                               0);
    X509_set_issuer_name(certificate.get(), name);
    X509_gmtime_adj(X509_getm_notBefore(certificate.get()), -3600);
    X509_gmtime_adj(X509_getm_notAfter(certificate.get()), 3600);
    X509_set_pubkey(certificate.get(), key.get());
    X509_sign(certificate.get(), key.get(), EVP_sha256());
    SSL_CTX_use_certificate(Context.get(), certificate.get());
    SSL_CTX_use_PrivateKey(Context.get(), key.get());
    SSL_CTX_set_alpn_select_cb(Context.get(), NoteProtocols, this);
  }

  std::string Url(const std::string& host) const { return "https://" + host + ':' + std::to_string(Server.Port()); }

  std::atomic<bool> WasOfferedHttp2 = false;

 private:
  static int NoteProtocols(SSL*, const unsigned char**, unsigned char*, const unsigned char* offered, unsigned size,
                           void* server) {
    const std::string_view names(reinterpret_cast<const char*>(offered), size);
    static_cast<TlsServer*>(server)->WasOfferedHttp2 = names.find("h2") != std::string_view::npos;
    return SSL_TLSEXT_ERR_NOACK;
  }

  template <typename Object>
  using Owned = std::unique_ptr<Object, void (*)(Object*)>;

  struct Connection : standin::HttpConnection {
    Connection(int descriptor, SSL_CTX* context) : HttpConnection(descriptor), Session(SSL_new(context), SSL_free) {
      SSL_set_fd(Session.get(), descriptor);
      SSL_set_accept_state(Session.get());
    }
    std::ptrdiff_t Read(char* buffer, std::size_t size) override {
      return SSL_read(Session.get(), buffer, static_cast<int>(size));
    }
    bool Write(std::string_view bytes) override {
      return SSL_write(Session.get(), bytes.data(), static_cast<int>(bytes.size())) > 0;
    }

    Owned<SSL> Session;
  };

  const std::string Location;
  Owned<SSL_CTX> Context{SSL_CTX_new(TLS_server_method()), SSL_CTX_free};
  standin::LoopbackServer Server{[this](int descriptor) {
    Connection connection(descriptor, Context.get());
    while (connection.ReadRequest()) {
      Location.empty() ? connection.Respond(200) : connection.Respond(307, "Location: " + Location + "\r\n");
    }
  }};
};

}  // namespace test
