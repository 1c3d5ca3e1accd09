// The page reaches no web server on this machine. WebKit sends every *.localhost name to the
// loopback interface, so a policy that named http://ipc.localhost or http://asset.localhost let
// the page fetch from, and show images of, whatever listened on port 80.
import assert from "node:assert/strict";
import http from "node:http";
import { after, before, describe, test } from "node:test";
import { startWatchedApp, startXvfb } from "../support/desktop.mjs";
import { sharedNetwork } from "../support/networkNamespace.mjs";

const targets = [
  "http://127.0.0.1/",
  "http://localhost/",
  "http://ipc.localhost/",
  "http://asset.localhost/",
  "ipc://localhost/",
  "asset://localhost/",
];

// A plain web server on port 80 of both loopback addresses, recording every request it hears.
async function startWebServer(requests) {
  const servers = [];
  for (const address of ["127.0.0.1", "::1"]) {
    const server = http.createServer((request, response) => {
      requests.push({ address, host: request.headers.host, url: request.url });
      response.writeHead(200, { "Content-Type": "text/plain", "Access-Control-Allow-Origin": "*" });
      response.end("served from port 80");
    });
    try {
      await new Promise((resolve, reject) => {
        server.once("error", reject);
        server.listen(80, address, resolve);
      });
      servers.push(server);
    } catch (error) {
      // A namespace without IPv6 has no ::1; the IPv4 listener is the one that must exist.
      if (address === "127.0.0.1" || error.code !== "EADDRNOTAVAIL") throw error;
    }
  }
  return {
    addresses: servers.map((server) => server.address().address),
    close: () => Promise.all(servers.map((server) => new Promise((resolve) => server.close(resolve)))),
  };
}

describe("the page and a web server on this machine's port 80", { skip: await sharedNetwork() }, () => {
  const requests = [];
  let server;
  let xvfb;
  let app;
  before(async () => {
    server = await startWebServer(requests);
    // The listeners answer anyone but the page: a request that got out would be recorded.
    for (const address of server.addresses) {
      const host = address.includes(":") ? `[${address}]` : address;
      assert.equal(await (await fetch(`http://${host}/ready`)).text(), "served from port 80");
    }
    assert.equal(requests.length, server.addresses.length);
    requests.length = 0;

    xvfb = await startXvfb();
    app = await startWatchedApp(xvfb.display);
  });
  after(async () => {
    await app?.stop();
    await xvfb?.stop();
    await server?.close();
  });

  test("hears nothing from a fetch or an image under any host name, and each is reported", async () => {
    const outcomes = await app.driver.executeAsyncScript(
      `const [targets, done] = arguments;
       const tryFetch = (url) => fetch(url).then((response) => "answered " + response.status, (error) => "refused " + error.name);
       const tryImage = (url) => new Promise((resolve) => {
         const image = new Image();
         image.onload = () => resolve("shown");
         image.onerror = () => resolve("blocked");
         image.src = url;
       });
       Promise.all(targets.map(async (target) =>
         ({ target, fetch: await tryFetch(target + "probe"), image: await tryImage(target + "probe.png") }))).then(done);`,
      targets,
    );
    // Any request that left the page would have reached a listener before its attempt settled.
    assert.deepEqual(requests, []);
    assert.deepEqual(
      outcomes,
      targets.map((target) => ({ target, fetch: "refused TypeError", image: "blocked" })),
    );

    const reported = (await app.watched())
      .filter((entry) => entry.kind === "securitypolicyviolation")
      .map((entry) => `${entry.directive} ${entry.blocked}`);
    for (const target of targets) {
      assert.ok(reported.includes(`connect-src ${target}probe`), `no report for the fetch of ${target}: ${reported}`);
      assert.ok(reported.includes(`img-src ${target}probe.png`), `no report for the image of ${target}: ${reported}`);
    }
  });
});
