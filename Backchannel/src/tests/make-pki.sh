#!/bin/sh
# Makes a small PKI in folder $1 with openssl: a root, a leaf signed by it (chain.pem: leaf then
# root), an expired leaf (expired-chain.pem), and a lone self-signed leaf (self.pem).
set -eu
cd "$1"
q() { "$@" >/dev/null 2>&1; }
q openssl req -x509 -newkey rsa:2048 -nodes -keyout root.key -out root.pem -days 30 -subj "/CN=Printer Root" \
  -addext basicConstraints=critical,CA:TRUE -addext keyUsage=critical,keyCertSign,cRLSign
q openssl req -newkey rsa:2048 -nodes -keyout leaf.key -out leaf.csr -subj "/CN=printer"
q openssl x509 -req -in leaf.csr -CA root.pem -CAkey root.key -CAcreateserial -out leaf.pem -days 30
cat leaf.pem root.pem > chain.pem
mkdir -p ca/newcerts && : > ca/index.txt && echo 01 > ca/serial
cat > ca.cnf <<CNF
[ca]
default_ca = root
[root]
dir = ca
database = ca/index.txt
new_certs_dir = ca/newcerts
serial = ca/serial
certificate = root.pem
private_key = root.key
default_md = sha256
policy = any
copy_extensions = none
[any]
commonName = supplied
CNF
q openssl ca -batch -config ca.cnf -in leaf.csr -out expired.pem -startdate 20200101000000Z -enddate 20200201000000Z -notext
cat expired.pem root.pem > expired-chain.pem
q openssl req -x509 -newkey rsa:2048 -nodes -keyout self.key -out self.pem -days 30 -subj "/CN=printer"
