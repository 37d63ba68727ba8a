#!/usr/bin/python3
"""Calls the ten operations the client uses through zeep, an independent SOAP client, and prints
one value of each answer. Arguments: the WSDL folder and the endpoint base URL."""
import sys
import zeep

wsdl_dir, base = sys.argv[1], sys.argv[2]
# The top WSDL must load; zeep then binds each service from its own WSDL file.
zeep.Client(wsdl_dir + '/fenz.wsdl')


def service(wsdl, name):
    client = zeep.Client(wsdl_dir + '/' + wsdl)
    binding = list(client.wsdl.bindings.keys())[0]
    return client.create_service(binding, base + name)


system = service('systemservice.wsdl', 'SystemService')
sessions = service('clientsessionmanagement.wsdl', 'ClientSessionManagementService')
monitor = service('printermonitoring.wsdl', 'PrinterMonitoringService')

imaging = system.getSystemElements()
print('getSystemElements', imaging.devices.printDevice.printDeviceDescription.deviceModel,
      imaging.systemStatus.systemState)
session = sessions.openClientSession(clientInterfaceVersion='1.2', localization='en-US')
handle = session.clientSessionHandle
print('openClientSession', handle, session.clientSessionStatus.sessionState)
print('getPrinterElements', monitor.getPrinterElements(clientSessionHandle=handle).printerDescription.printerName)
print('getMarkerElements', monitor.getMarkerElements(clientSessionHandle=handle).markerDescription.markerTechnology)
print('getMarkerFeederElements', monitor.getMarkerFeederElements(clientSessionHandle=handle).unitCount)
print('getMediaFeederElements',
      monitor.getMediaFeederElements(clientSessionHandle=handle).mediaFeeder[0].mediaFeederDescription.mediaFeederType)
print('getMediaCatalogElements', len(monitor.getMediaCatalogElements(clientSessionHandle=handle).mediaTypes.mediaType))
print('getFinishingElements', monitor.getFinishingElements(clientSessionHandle=handle).unitCount)
print('getDeliveringElements', monitor.getDeliveringElements(clientSessionHandle=handle).unitCount)
print('closeClientSession', sessions.closeClientSession(clientSessionHandle=handle))
