# Call-control kit: utilities, password cipher, sockets, HTTP client, call model.
find_package(LibXml2 REQUIRED)
find_package(OpenSSL REQUIRED)
find_package(CURL REQUIRED)

sprocall_library(ecc_utilities
  SOURCES
    ${CMAKE_CURRENT_LIST_DIR}/src/utilities/Arithmetic.cpp
    ${CMAKE_CURRENT_LIST_DIR}/src/utilities/YoxaParser.cpp
  LIBS nuv_logging LibXml2::LibXml2)

sprocall_library(ecc_encryption
  SOURCES
    ${CMAKE_CURRENT_LIST_DIR}/src/utilities/encryption/rijndael-api.cpp
    ${CMAKE_CURRENT_LIST_DIR}/src/utilities/encryption/Encryption.cpp
  LIBS nuv_logging)

sprocall_library(ecc_socket
  SOURCES
    ${CMAKE_CURRENT_LIST_DIR}/src/utilities/socket/TcpSocketHelper.cpp
    ${CMAKE_CURRENT_LIST_DIR}/src/utilities/socket/UdpSocketHelperImpl.cpp
  LIBS nuv_logging)

sprocall_library(ecc_http
  SOURCES
    ${CMAKE_CURRENT_LIST_DIR}/src/common/CurlPP.cpp
    ${CMAKE_CURRENT_LIST_DIR}/src/common/HttpHelperImpl.cpp
  LIBS ecc_enums nuv_base nuv_logging CURL::libcurl OpenSSL::SSL OpenSSL::Crypto)

sprocall_library(ecc_model
  SOURCES
    ${CMAKE_CURRENT_LIST_DIR}/src/callcontrol/PhoneModelLists.cpp
    ${CMAKE_CURRENT_LIST_DIR}/src/callcontrol/PhoneInfoImpl.cpp
    ${CMAKE_CURRENT_LIST_DIR}/src/callcontrol/RemoteDestinationImpl.cpp
    ${CMAKE_CURRENT_LIST_DIR}/src/callcontrol/VersionDetailsImpl.cpp
  LIBS ecc_enums nuv_logging)

# Event queue, observer registries and event work items.
sprocall_library(ecc_observers
  SOURCES
    ${CMAKE_CURRENT_LIST_DIR}/src/utilities/EventQueue.cpp
    ${CMAKE_CURRENT_LIST_DIR}/src/utilities/ObservedByImpl.cpp
    ${CMAKE_CURRENT_LIST_DIR}/src/utilities/ObserverWorkItem.cpp
    ${CMAKE_CURRENT_LIST_DIR}/src/utilities/EventWorkItems.cpp
    ${CMAKE_CURRENT_LIST_DIR}/src/utilities/SentinelWorkItem.cpp
  LIBS ecc_thread ecc_enums nuv_logging)

# Blocking waits for call-model events.
sprocall_library(ecc_observer_util
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/src/callcontrol/CC_ObserverUtil.cpp
  LIBS ecc_thread ecc_enums)

set(CCKIT_TEST_DIR ${CMAKE_CURRENT_LIST_DIR}/tests)

sprocall_test(cckit_test
  SOURCES
    ${CCKIT_TEST_DIR}/Arithmetic_test.cpp
    ${CCKIT_TEST_DIR}/rijndael-api_test.cpp
    ${CCKIT_TEST_DIR}/Encryption_test.cpp
    ${CCKIT_TEST_DIR}/YoxaParser_test.cpp
    ${CCKIT_TEST_DIR}/TcpSocketHelper_test.cpp
    ${CCKIT_TEST_DIR}/UdpSocketHelperImpl_test.cpp
    ${CCKIT_TEST_DIR}/CurlPP_test.cpp
    ${CCKIT_TEST_DIR}/PhoneInfoImpl_test.cpp
    ${CCKIT_TEST_DIR}/Observers_test.cpp
    ${CCKIT_TEST_DIR}/CC_ObserverUtil_test.cpp
    ${CCKIT_TEST_DIR}/TWorkItem_test.cpp
    ${CCKIT_TEST_DIR}/Interfaces_test.cpp
  LIBS ecc_utilities ecc_encryption ecc_socket ecc_http ecc_model ecc_observers
       ecc_observer_util
  TIMEOUT 60)

sprocall_test(cckit_peer_test
  SOURCES
    ${CCKIT_TEST_DIR}/peers/EncryptionOpenssl_test.cpp
    ${CCKIT_TEST_DIR}/peers/YoxaXmllint_test.cpp
    ${CCKIT_TEST_DIR}/peers/HttpHelperImpl_peer_test.cpp
    ${CCKIT_TEST_DIR}/peers/PeerProcess.cpp
    ${CCKIT_TEST_DIR}/peers/TestHttpServer.cpp
    ${CCKIT_TEST_DIR}/peers/TestPki.cpp
  LIBS ecc_utilities ecc_encryption ecc_http OpenSSL::SSL
  LABELS peer
  TIMEOUT 120)
