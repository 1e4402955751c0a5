"""Signs the test's requests with botocore's own version-2 signer, and computes HMAC-SHA1 with
Python's hmac module, so that the uploader's signatures are checked against implementations of
their own.

Reads one JSON object per line from standard input and writes one answer line per request:
  {"url": ..., "date": ..., "accessKeyId": ..., "signingKey": ...} -> the Authorization header
  {"keyHex": ..., "dataHex": ...}                                   -> the Base64 HMAC-SHA1
"""
import base64
import hashlib
import hmac
import json
import sys

from botocore.auth import HmacV1Auth
from botocore.awsrequest import AWSRequest
from botocore.credentials import Credentials


class FixedDateAuth(HmacV1Auth):
    """The signer with the request's own date text in place of the current time."""

    def __init__(self, credentials, date):
        super().__init__(credentials)
        self._date = date

    def _get_date(self):
        return self._date


for line in sys.stdin:
    item = json.loads(line)
    if "keyHex" in item:
        digest = hmac.new(bytes.fromhex(item["keyHex"]), bytes.fromhex(item["dataHex"]), hashlib.sha1).digest()
        print(base64.b64encode(digest).decode("ascii"), flush=True)
        continue
    request = AWSRequest(method="PUT", url=item["url"], headers={"Content-Type": "application/octet-stream"})
    FixedDateAuth(Credentials(item["accessKeyId"], item["signingKey"]), item["date"]).add_auth(request)
    print(request.headers["Authorization"], flush=True)
