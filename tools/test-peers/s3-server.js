// A local S3-style object store for the tests: path-style buckets over http on 127.0.0.1, every
// signed request checked against the one key pair given (a wrong signature is refused with 403).
//   node s3-server.js <folder> <access key id> <signing key> <bucket>...
// Prints {"port": <port>} once it listens; ends when its standard input closes, so it never
// outlives the test that started it.
'use strict';

const fs = require('fs');
const Module = require('module');
const path = require('path');

// s3rver 3.7.1 leaves the date line of a header-signed request's string to sign empty (it reads the
// date only for query-string signatures), so it would refuse every request signed with its "Date"
// header as the version-2 scheme prescribes, and accept signatures made without any date. Its
// check is given that line as the scheme has it: the "Date" header's text, or an empty line when
// an x-amz-date header is sent (which is signed among the x-amz- headers instead).
function loadWithDatedHeaderSignatures() {
  const file = require.resolve('s3rver/lib/middleware/authentication');
  const source = fs.readFileSync(file, 'utf8');
  const headerBranch = '      ({ signature, signatureProvided } = result);\n    } else if (mechanisms.queryV2) {';
  if (source.split(headerBranch).length !== 2) {
    throw new Error(`unexpected s3rver version: ${file} does not have the expected header branch`);
  }
  const dated = source.replace(
    headerBranch,
    '      ({ signature, signatureProvided } = result);\n' +
      "      canonicalRequest.timestamp = 'x-amz-date' in ctx.headers ? '' : ctx.get('Date');\n" +
      '    } else if (mechanisms.queryV2) {',
  );
  const patched = new Module(file, module);
  patched.filename = file;
  patched.paths = Module._nodeModulePaths(path.dirname(file));
  patched._compile(dated, file);
  patched.loaded = true;
  require.cache[file] = patched;
}
loadWithDatedHeaderSignatures();

const S3rver = require('s3rver');
const Account = require('s3rver/lib/models/account');

const [directory, accessKeyId, signingKey, ...buckets] = process.argv.slice(2);
if (!directory || !accessKeyId || !signingKey) {
  console.error('usage: s3-server.js <folder> <access key id> <signing key> <bucket>...');
  process.exit(2);
}

// Only the test's own key pair is known to the store.
Account.DUMMY_ACCOUNT.revokeAccessKey('S3RVER');
Account.DUMMY_ACCOUNT.createKeyPair(accessKeyId, signingKey);

const server = new S3rver({
  address: '127.0.0.1',
  port: 0,
  silent: true,
  directory,
  vhostBuckets: false,
  configureBuckets: buckets.map(name => ({ name })),
});

server.run().then(
  ({ port }) => console.log(JSON.stringify({ port })),
  error => {
    console.error(error.message);
    process.exit(1);
  },
);

process.stdin.on('end', () => process.exit(0));
process.stdin.resume();
